#include "database/ObjectTables.h"

#include "database/MasterTables.h"

#include "foundation/XMLNode.h"
#include "foundation/XMLTag.h"

#include <QBuffer>
#include <QImage>

namespace zq {

namespace {

const QByteArray kNoData = QByteArrayLiteral("NO DATA!");
constexpr int kKinds[] = {1, 2, 3, 4};

QByteArray BlobBytes(const QVariant &v)
{
    return v.typeId() == QMetaType::QString ? v.toString().toLatin1() : v.toByteArray();
}

const QString kBlock = QStringLiteral("%blfigr");

} // namespace

// ------------------------------------------------------------------ saved stream

QByteArray SavePoleStream(const QByteArray &raw, bool compressed)
{
    return compressed ? PackContainer(kMagicPole, raw) : raw;
}

QByteArray LoadPoleStream(const QByteArray &stream)
{
    if (stream.size() < 16)
        throw EZQError(QStringLiteral("ストリームの読み込みに失敗しました。"));
    QBuffer in;
    in.setData(stream);
    in.open(QIODevice::ReadOnly);
    qint64 length = 0;
    if (!ReadContainerHeader(&in, kMagicPole, length))
        return stream;
    QByteArray raw;
    if (!InflateExact(&in, length, raw))
        return stream;
    return raw;
}

int ContentKindAt(int position)
{
    return position >= 0 && position < 4 ? kKinds[position] : 1;
}

int IndexOfContentKind(int kind)
{
    for (int i = 0; i < 4; ++i)
        if (kKinds[i] == kind)
            return i;
    return 0;
}

// ------------------------------------------------------------------ byte container

void TObjectBytes::ClearContent()
{
    m_raw.clear();
    m_kind = 1;
    m_width = m_height = 0;
    m_info = TObjectInfo();
}

void TObjectBytes::SetContent(const QByteArray &raw, int kind)
{
    ClearContent();
    if (kind < 1 || kind > 4)
        return;
    m_raw = raw;
    m_kind = kind;
    if (kind >= 2) {
        const QImage image = QImage::fromData(raw);
        m_width = image.width();
        m_height = image.height();
    }
}

void TObjectBytes::LoadFromStreamEx(const QByteArray &stream, int kind)
{
    const QByteArray raw = LoadPoleStream(stream);
    SetContent(raw, kind);
}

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
    TObjectInfo &info = container.GetInfo();
    auto text = [&](const char *name) { return doc.GetNodeText(block, QString::fromLatin1(name)); };
    auto flag = [&](const char *name, bool def) {
        const std::optional<QString> t = text(name);
        return t && !t->isEmpty() ? doc.ReadBool(block, QString::fromLatin1(name), def) : def;
    };
    const std::optional<QString> w = text("%figwidth"), h = text("%figheight");
    if (w && h && !w->isEmpty() && !h->isEmpty()) {
        info.Size = {doc.ReadFloat(block, QStringLiteral("%figwidth")),
                     doc.ReadFloat(block, QStringLiteral("%figheight"))};
        info.SizePending = false;
    } else {
        info.SizePending = true;
    }
    info.Angle = doc.ReadInteger(block, QStringLiteral("%figangle"), 0);
    info.KeepAspect = flag("%holdaspect", true);
    info.RefOriginal = flag("%reforiginal", true);
    info.PrintAutoSize = flag("%prnautosize", true);
    info.Trim = {doc.ReadFloat(block, QStringLiteral("%cropleft")),
                 doc.ReadFloat(block, QStringLiteral("%croptop")),
                 doc.ReadFloat(block, QStringLiteral("%cropright")),
                 doc.ReadFloat(block, QStringLiteral("%cropbottom"))};
    info.ResetPending = false;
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
    const TObjectInfo &info = container.GetInfo();
    doc.WriteFloat(block, info.Size[0], QStringLiteral("%figwidth"));
    doc.WriteFloat(block, info.Size[1], QStringLiteral("%figheight"));
    doc.WriteInteger(block, info.Angle, QStringLiteral("%figangle"));
    doc.WriteBool(block, info.KeepAspect, QStringLiteral("%holdaspect"));
    doc.WriteBool(block, info.RefOriginal, QStringLiteral("%reforiginal"));
    doc.WriteBool(block, info.PrintAutoSize, QStringLiteral("%prnautosize"));
    doc.WriteFloat(block, info.Trim[0], QStringLiteral("%cropleft"));
    doc.WriteFloat(block, info.Trim[2], QStringLiteral("%cropright"));
    doc.WriteFloat(block, info.Trim[1], QStringLiteral("%croptop"));
    doc.WriteFloat(block, info.Trim[3], QStringLiteral("%cropbottom"));
    table.SetString(fgwForm, doc.GetTagText());
}

} // namespace zq
