#include "database/ObjectTables.h"

#include "database/MasterTables.h"

#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

const QByteArray kNoData = QByteArrayLiteral("NO DATA!");

QByteArray BlobBytes(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? v.toString().toLatin1() : v.toByteArray();
}

const QString kBlock = QStringLiteral("%blfigr");

} // namespace

// ------------------------------------------------------------------ Excel folder

void LoadWorkExcel(TTblEXW &table, TObjectContainer &container)
{
    const QByteArray data = BlobBytes(table.GetVariant(exwData));
    // A row never given a workbook holds nothing to load, like "NO DATA!".
    if (data == kNoData || data.isEmpty())
        return;
    container.LoadFromStreamEx(data, 1);
}

void TTblEXF::LoadExcel(TObjectContainer &container)
{
    LoadWorkExcel(*this, container);
}

void SaveWorkExcel(TTblEXW &table, TObjectContainer &container)
{
    if (container.GetContentKind() != 0)
        table.SetVariant(exwData, container.SaveToStreamEx(true));
    else
        table.SetVariant(exwData, kNoData);
}

// ------------------------------------------------------------------ figures

void LoadFigureRow(TMyFieldAccess &row, int kubnField, int formField, int infoField,
                   TObjectContainer &container)
{
    container.ClearContent();
    const QByteArray data = BlobBytes(row.GetVariant(infoField));
    if (!data.isEmpty())
        container.LoadFromStreamEx(data, ContentKindAt(row.GetSmallint(kubnField)));

    TXMLTag doc;
    doc.SetTagText(row.GetString(formField));
    TXMLNode *block = doc.FindNode(doc.FindRoot(), {kBlock});
    TOLEInfo &info = container.GetInfo();
    auto text = [&](const char *name) { return doc.GetNodeText(block, QString::fromLatin1(name)); };
    auto flag = [&](const char *name, bool def) {
        const std::optional<QString> t = text(name);
        return t && !t->isEmpty() ? doc.ReadBool(block, QString::fromLatin1(name), def) : def;
    };
    const std::optional<QString> w = text("%figwidth"), h = text("%figheight");
    if (w && h && !w->isEmpty() && !h->isEmpty()) {
        info.Size = {doc.ReadFloat(block, QStringLiteral("%figwidth")),
                     doc.ReadFloat(block, QStringLiteral("%figheight"))};
        info.NaturalChanged = false;
    } else {
        info.NaturalChanged = true;
    }
    info.Angle = doc.ReadInteger(block, QStringLiteral("%figangle"), 0);
    info.HoldAspect = flag("%holdaspect", true);
    info.RefOriginal = flag("%reforiginal", true);
    info.PrnAutoSize = flag("%prnautosize", true);
    info.Trim = {doc.ReadFloat(block, QStringLiteral("%cropleft")),
                 doc.ReadFloat(block, QStringLiteral("%croptop")),
                 doc.ReadFloat(block, QStringLiteral("%cropright")),
                 doc.ReadFloat(block, QStringLiteral("%cropbottom"))};
    info.NeedsReset = false;
}

void LoadWorkFigure(TTblFGW &table, TObjectContainer &container)
{
    LoadFigureRow(table, fgwKubn, fgwForm, fgwInfo, container);
}

void TTblFGM::LoadFigure(TObjectContainer &container)
{
    LoadFigureRow(*this, fgmFIGRKUBN, fgmFIGRFORM, fgmFIGRINFO, container);
}

void SaveWorkFigure(TTblFGW &table, TObjectContainer &container)
{
    table.SetSmallint(fgwKubn, qint16(IndexOfContentKind(container.GetContentKind())));
    table.SetVariant(fgwInfo, container.SaveToStreamEx(true));

    TXMLTag doc;
    doc.SetTagText(table.GetString(fgwForm));
    TXMLNode *block = doc.ForceNode(doc.ForceRoot(), {kBlock});
    // Through the getters, so that content never shown yet is stored at its natural size.
    TOLEInfo &info = container.GetInfo();
    doc.WriteFloat(block, info.GetSize(0), QStringLiteral("%figwidth"));
    doc.WriteFloat(block, info.GetSize(1), QStringLiteral("%figheight"));
    doc.WriteInteger(block, info.GetAngle(), QStringLiteral("%figangle"));
    doc.WriteBool(block, info.HoldAspect, QStringLiteral("%holdaspect"));
    doc.WriteBool(block, info.RefOriginal, QStringLiteral("%reforiginal"));
    doc.WriteBool(block, info.PrnAutoSize, QStringLiteral("%prnautosize"));
    doc.WriteFloat(block, info.GetTrim(0), QStringLiteral("%cropleft"));
    doc.WriteFloat(block, info.GetTrim(2), QStringLiteral("%cropright"));
    doc.WriteFloat(block, info.GetTrim(1), QStringLiteral("%croptop"));
    doc.WriteFloat(block, info.GetTrim(3), QStringLiteral("%cropbottom"));
    table.SetString(fgwForm, doc.GetTagText());
}

} // namespace zq
