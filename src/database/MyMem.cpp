/*
 * Keeps rows in memory as separately allocated copies of the declared field set, with m_current as
 * the position the accessors work on. Typed getters and setters go through Cell, which checks the
 * field index and then asks CurrentRow for the row, so an access with no valid current row throws.
 * CopyByName moves one record between two field holders by matching names and picks the accessor
 * by declared type; ReadXML and WriteXML do the same between the current row and child elements.
 */
#include "database/MyMem.h"

#include "database/MyTbl.h"
#include "foundation/LibNumber.h"
#include "foundation/XMLNode.h"

namespace zq {

TMyMem::TMyMem() = default;
TMyMem::~TMyMem() = default;

// The row starts as a copy of the declared fields, so it brings names and types along; its value
// buffers are then cleared so that nothing held in the declaration's own buffers leaks into it.
std::unique_ptr<TMyFld> TMyMem::NewRow()
{
    auto row = std::make_unique<TMyFld>(Fields());
    for (TMyFldItem &f : *row)
        f.ClearBuffer();
    return row;
}

void TMyMem::Clear()
{
    m_rows.clear();
    // Position 0 with no rows is not a valid row: CurrentRow throws until a row is added.
    m_current = 0;
}

void TMyMem::AddRow()
{
    m_rows.push_back(NewRow());
    m_current = Count() - 1;
}

void TMyMem::InsertRow(int index)
{
    // An index outside the rows is pulled in rather than refused: with 3 rows, 9 inserts at the
    // end as row 3 and -1 inserts at 0.
    index = std::clamp(index, 0, Count());
    m_rows.insert(m_rows.begin() + index, NewRow());
    m_current = index;
}

int TMyMem::DeleteRow(int index)
{
    if (index < 0 || index >= Count())
        throw EZQError(QStringLiteral("行番号 %1 は範囲外です。").arg(index));
    m_rows.erase(m_rows.begin() + index);
    // Rows behind the removed one move up by one. With current row 3, deleting row 1 makes it row
    // 2, which is the same record.
    if (index < m_current)
        --m_current;
    // Reached when the last row was current and went away; on an emptied set the position falls
    // back to 0.
    if (m_current >= Count())
        m_current = std::max(0, Count() - 1);
    return 0;
}

void TMyMem::SetRowIndex(int index)
{
    // Stored unchecked; a position out of range is refused only when CurrentRow is next asked for
    // it.
    m_current = index;
}

TMyFld &TMyMem::CurrentRow()
{
    EnsureDeclared();
    if (m_current < 0 || m_current >= Count())
        throw EZQError(QStringLiteral("行番号 %1 は範囲外です。").arg(m_current));
    return *m_rows[size_t(m_current)];
}

void TMyMem::SelectRow(const TMyFld &row)
{
    // Matches by address, not by content: a copy of a row is not found, and the current position
    // then stays as it was.
    for (int i = 0; i < Count(); ++i)
        if (m_rows[size_t(i)].get() == &row) {
            m_current = i;
            return;
        }
}

void TMyMem::Exchange(int i, int j)
{
    if (i < 0 || j < 0 || i >= Count() || j >= Count())
        throw EZQError(
            QStringLiteral("行番号 %1 は範囲外です。").arg(i < 0 || i >= Count() ? i : j));
    // Only the pointers change places, so references to either row stay valid. m_current is a
    // position and is not adjusted.
    std::swap(m_rows[size_t(i)], m_rows[size_t(j)]);
}

TMyFldItem &TMyMem::Cell(int index)
{
    FieldItem(index); // checks the declaration
    return CurrentRow()[size_t(index)];
}

qint32 TMyMem::GetInteger(int index)
{
    return Cell(index).IntegerValue;
}
void TMyMem::SetInteger(int index, qint32 value)
{
    Cell(index).IntegerValue = value;
}
qint16 TMyMem::GetSmallint(int index)
{
    return qint16(Cell(index).IntegerValue);
}
void TMyMem::SetSmallint(int index, qint16 value)
{
    Cell(index).IntegerValue = value;
}
Extended TMyMem::GetFloat(int index)
{
    return Cell(index).FloatValue;
}
void TMyMem::SetFloat(int index, Extended value)
{
    Cell(index).FloatValue = value;
}
QString TMyMem::GetString(int index)
{
    return Cell(index).StringValue;
}
void TMyMem::SetString(int index, const QString &value)
{
    Cell(index).StringValue = value;
}
QVariant TMyMem::GetVariant(int index)
{
    return Cell(index).VariantValue;
}
void TMyMem::SetVariant(int index, const QVariant &value)
{
    Cell(index).VariantValue = value;
}

TXMLTag *TMyMem::GetXML(int index)
{
    // Checks the field before the cell is touched; the returned document stays owned by the row.
    XMLItem(index);
    return Cell(index).XMLValue.get();
}

void TMyMem::SetXML(int index, const TXMLTag *doc)
{
    XMLItem(index);
    CopyDoc(doc, *Cell(index).XMLValue);
}

void CopyByName(TMyFieldAccess &source, TMyFieldAccess &target, bool byTargetTypes)
{
    // The driving side supplies both the list of fields to visit and the types that choose the
    // accessors.
    TMyFieldAccess &drive = byTargetTypes ? target : source;
    const int n = drive.FieldCount();
    for (int k = 0; k < n; ++k) {
        const TMyFldItem f =
            TMyFldItem::Declared(drive.Fields()[size_t(k)].Name, drive.Fields()[size_t(k)].DataType,
                                 0, 0, drive.Fields()[size_t(k)].AsXML);
        if (f.DataType == ftUnknown || f.Name.isEmpty())
            continue;
        const int s = source.IndexOfField(f.Name);
        const int t = target.IndexOfField(f.Name);
        // Both sides must declare the name with a real type; a field known to one side only is
        // skipped without an error.
        if (s < 0 || t < 0 || source.Fields()[size_t(s)].DataType == ftUnknown ||
            target.Fields()[size_t(t)].DataType == ftUnknown)
            continue;
        // Text and documents convert here: a memo going into an XML field is parsed by DocumentOf,
        // and a document going into a plain field is written as its tag text.
        if (f.IsXML() || (f.DataType == ftMemo && target.Fields()[size_t(t)].IsXML())) {
            const std::shared_ptr<TXMLTag> doc = DocumentOf(source, s);
            if (target.Fields()[size_t(t)].IsXML())
                target.SetXML(t, doc.get());
            else
                target.SetString(t, DocToTagText(doc.get()));
            continue;
        }
        switch (f.DataType) {
        case ftSmallint:
            target.SetSmallint(t, source.GetSmallint(s));
            break;
        case ftInteger:
            target.SetInteger(t, source.GetInteger(s));
            break;
        case ftFloat:
            target.SetFloat(t, source.GetFloat(s));
            break;
        case ftBlob:
            target.SetVariant(t, source.GetVariant(s));
            break;
        default:
            // Reached for text types, where the source may still hold a document; its tag text is
            // then what gets copied.
            target.SetString(t, source.Fields()[size_t(s)].IsXML() ? DocToTagText(source.GetXML(s))
                                                                   : source.GetString(s));
            break;
        }
    }
}

void TMyMem::CopyToMem(TMyMem &target)
{
    CopyByName(*this, target, true);
}
void TMyMem::CopyToTable(TMyTbl &target)
{
    CopyByName(*this, target, true);
}

void TMyMem::ReadXML(TXMLTag &doc, TXMLNode *node)
{
    const int n = FieldCount();
    for (int i = 0; i < n; ++i) {
        const TMyFldItem &f = Fields()[size_t(i)];
        // Blobs are not read from XML, so their buffers keep what they held. WriteXML
        // correspondingly writes just an empty element for them.
        if (f.DataType == ftUnknown || f.Name.isEmpty() || f.DataType == ftBlob)
            continue;
        const QString text = doc.ReadString(node, f.Name);
        if (f.IsXML())
            TagTextToDoc(text, *Cell(i).XMLValue);
        else if (f.DataType == ftSmallint || f.DataType == ftInteger)
            SetInteger(i, StrToIntSafe(text));
        else if (f.DataType == ftFloat)
            SetFloat(i, StrToFloatSafe(text));
        else
            SetString(i, text);
    }
}

void TMyMem::WriteXML(TXMLTag &doc, TXMLNode *node)
{
    const int n = FieldCount();
    for (int i = 0; i < n; ++i) {
        const TMyFldItem &f = Fields()[size_t(i)];
        if (f.DataType == ftUnknown || f.Name.isEmpty())
            continue;
        QString text;
        if (f.IsXML())
            text = DocToTagText(Cell(i).XMLValue.get());
        else if (f.DataType == ftSmallint || f.DataType == ftInteger)
            text = QString::number(GetInteger(i));
        else if (f.DataType == ftFloat)
            text = FloatToPlainStr(GetFloat(i));
        else if (f.DataType == ftBlob) {
            doc.ForceNode(node, {f.Name});
            continue;
        } else
            text = GetString(i);
        doc.WriteString(node, text, f.Name);
    }
}

} // namespace zq
