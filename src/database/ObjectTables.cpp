/*
 * Moves embedded objects between table rows and a TObjectContainer. A workbook fills one field,
 * while a figure is spread over three: the position of its content kind, a tagged text with its
 * display settings, and the saved stream. The work and the stored figure tables share
 * LoadFigureRow and differ only in the field numbers they pass; SaveWorkFigure is the reverse path
 * for the work table. The save functions only set fields, so posting the row is left to the
 * caller.
 */
#include "database/ObjectTables.h"

#include "database/MasterTables.h"

#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

// SaveWorkExcel writes these bytes and LoadWorkExcel compares the whole field with them, so both
// must go on using the same constant.
const QByteArray kNoData = QByteArrayLiteral("NO DATA!");

// The field may arrive as text or as bytes. Latin-1 turns each character up to U+00FF into exactly
// one byte (U+00FF gives 0xFF), where UTF-8 would give two and spoil the stream.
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
    // Content kind 0 means the container holds no object.
    if (container.GetContentKind() != 0)
        table.SetVariant(exwData, container.SaveToStreamEx(true));
    else
        table.SetVariant(exwData, kNoData);
}

// ------------------------------------------------------------------ figures

void LoadFigureRow(TMyFieldAccess &row, int kubnField, int formField, int infoField,
                   TObjectContainer &container)
{
    // Cleared first, because a row with an empty stream loads nothing below and would otherwise
    // keep the previous row's picture.
    container.ClearContent();
    const QByteArray data = BlobBytes(row.GetVariant(infoField));
    // The field holds a position in the list of content kinds, not the kind itself; SaveWorkFigure
    // stores it through IndexOfContentKind.
    if (!data.isEmpty())
        container.LoadFromStreamEx(data, ContentKindAt(row.GetSmallint(kubnField)));

    TXMLTag doc;
    doc.SetTagText(row.GetString(formField));
    ReadFigureInfo(doc, doc.FindNode(doc.FindRoot(), {kBlock}), container.GetInfo(),
                   FigureBlockNames());
}

const TFigureInfoNames &FigureBlockNames()
{
    // The strings fill the members by position, so their order must match the declaration of
    // TFigureInfoNames: the crops run left, top, right, bottom.
    static const TFigureInfoNames names{
        QStringLiteral("%figwidth"),    QStringLiteral("%figheight"),
        QStringLiteral("%figangle"),    QStringLiteral("%holdaspect"),
        QStringLiteral("%reforiginal"), QStringLiteral("%prnautosize"),
        QStringLiteral("%cropleft"),    QStringLiteral("%croptop"),
        QStringLiteral("%cropright"),   QStringLiteral("%cropbottom")};
    return names;
}

void ReadFigureInfo(const TXMLTag &doc, TXMLNode *block, TOLEInfo &info,
                    const TFigureInfoNames &names)
{
    auto flag = [&](const QString &name) {
        const std::optional<QString> t = doc.GetNodeText(block, name);
        return t && !t->isEmpty() ? doc.ReadBool(block, name, true) : true;
    };
    // Width and height count only as a pair: with a width of "120" and an empty height, the width
    // is ignored too.
    const std::optional<QString> w = doc.GetNodeText(block, names.Width);
    const std::optional<QString> h = doc.GetNodeText(block, names.Height);
    if (w && h && !w->isEmpty() && !h->isEmpty()) {
        info.Size = {doc.ReadFloat(block, names.Width), doc.ReadFloat(block, names.Height)};
        info.NaturalChanged = false;
    } else {
        info.NaturalChanged = true;
    }
    info.Angle = doc.ReadInteger(block, names.Angle, 0);
    info.HoldAspect = flag(names.HoldAspect);
    info.RefOriginal = flag(names.RefOriginal);
    info.PrnAutoSize = flag(names.PrnAutoSize);
    // Trim is held as left, top, right, bottom, the indexes 0 to 3 that WriteFigureInfo asks
    // GetTrim for.
    info.Trim = {doc.ReadFloat(block, names.CropLeft), doc.ReadFloat(block, names.CropTop),
                 doc.ReadFloat(block, names.CropRight), doc.ReadFloat(block, names.CropBottom)};
    info.NeedsReset = false;
}

void WriteFigureInfo(TXMLTag &doc, TXMLNode *block, TOLEInfo &info, const TFigureInfoNames &names)
{
    doc.WriteFloat(block, info.GetSize(0), names.Width);
    doc.WriteFloat(block, info.GetSize(1), names.Height);
    doc.WriteInteger(block, info.GetAngle(), names.Angle);
    doc.WriteBool(block, info.HoldAspect, names.HoldAspect);
    doc.WriteBool(block, info.RefOriginal, names.RefOriginal);
    doc.WriteBool(block, info.PrnAutoSize, names.PrnAutoSize);
    // Written left, right, top, bottom, hence the index order 0, 2, 1, 3.
    doc.WriteFloat(block, info.GetTrim(0), names.CropLeft);
    doc.WriteFloat(block, info.GetTrim(2), names.CropRight);
    doc.WriteFloat(block, info.GetTrim(1), names.CropTop);
    doc.WriteFloat(block, info.GetTrim(3), names.CropBottom);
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
    // Starting from the stored text keeps its other blocks; only the elements under "%blfigr" are
    // rewritten.
    doc.SetTagText(table.GetString(fgwForm));
    WriteFigureInfo(doc, doc.ForceNode(doc.ForceRoot(), {kBlock}), container.GetInfo(),
                    FigureBlockNames());
    table.SetString(fgwForm, doc.GetTagText());
}

} // namespace zq
