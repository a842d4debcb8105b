#pragma once
// The INFO element that opens the program's export files (settings, general tables): the
// export text of the data version the file was written for and the file's extension text.
#include "foundation/DBVersions.h"

#include <QString>
#include <optional>

namespace zq {

class TXMLTag;
class TXMLNode;

// The version row of Number; null, after telling the user, when the version table has none.
std::optional<TDBVerList> ExportFileVersion(quint32 number);
// Writes ROOT/INFO with the version's export text and Extension.
TXMLNode *WriteExportInfo(TXMLTag &doc, const TDBVerList &version, const QString &extension);
// ROOT/INFO of a loaded file, or null.
TXMLNode *FindExportInfo(const TXMLTag &doc);
QString ExportInfoExtension(const TXMLTag &doc);
// The version row of the file's export text (trimmed, any case); null when it names none.
std::optional<TDBVerList> ExportInfoVersion(const TXMLTag &doc);
// "帳票データではないため、読み込めません。": a file of another kind.
QString ForeignExportFileText();
// "インポートファイルの種類を確認してください。" with the file's export text.
QString UnknownExportVersionText(const TXMLTag &doc);

} // namespace zq
