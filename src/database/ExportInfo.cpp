/*
 * Writes and reads the INFO element under an export file's root. Writing turns a version row into
 * its export text. Reading takes that text back and looks up the row. All readers reach INFO
 * through one finder, so the version and extension come from the same node.
 */
#include "database/ExportInfo.h"

#include "database/DbZQ.h"
#include "foundation/MessageService.h"
#include "foundation/XMLTag.h"

namespace zq {

namespace {

const QString kInfo = QStringLiteral("INFO");
const QString kFileDBVer = QStringLiteral("FileDBVer");
const QString kFileExt = QStringLiteral("FileExt");

QString ExportText(const TXMLTag &doc)
{
    return doc.ReadString(FindExportInfo(doc), kFileDBVer);
}

} // namespace

std::optional<TDBVerList> ExportFileVersion(quint32 number)
{
    // Only the number is filled in; the lookup gets the other members empty and the record is
    // returned once it succeeds.
    TDBVerList version{number, QString(), QString(), QString()};
    if (TDbZQ::FindDBVersion(version))
        return version;
    ShowError(QStringLiteral("データの種類を特定出来ませんでした。"));
    return std::nullopt;
}

TXMLNode *WriteExportInfo(TXMLTag &doc, const TDBVerList &version, const QString &extension)
{
    TXMLNode *info = doc.ForceNode(doc.ForceRoot(), {kInfo});
    doc.WriteString(info, version.ExportHeader, kFileDBVer);
    doc.WriteString(info, extension, kFileExt);
    return info;
}

TXMLNode *FindExportInfo(const TXMLTag &doc)
{
    TXMLNode *root = doc.FindRoot();
    return root ? doc.FindNode(root, {kInfo}) : nullptr;
}

QString ExportInfoExtension(const TXMLTag &doc)
{
    return doc.ReadString(FindExportInfo(doc), kFileExt);
}

std::optional<TDBVerList> ExportInfoVersion(const TXMLTag &doc)
{
    const QString text = ExportText(doc);
    TDBVerList version{0, QString(), text, QString()};
    // The blank test runs first, so a file without a version text yields null without a lookup.
    if (text.trimmed().isEmpty() || !TDbZQ::FindDBVersion(version))
        return std::nullopt;
    return version;
}

QString ForeignExportFileText()
{
    return QStringLiteral("帳票データではないため、読み込めません。");
}

QString UnknownExportVersionText(const TXMLTag &doc)
{
    return QStringLiteral("インポートファイルの種類を確認してください。\r\n\"%1\"")
        .arg(ExportText(doc));
}

} // namespace zq
