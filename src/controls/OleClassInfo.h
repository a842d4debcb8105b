#pragma once
// Class information of embedded objects: the document extension of a class identifier and the
// identifier of the spreadsheet program. A small table of known classes stands in for the
// system's class registration; the MIME database supplies the extension of their document type.
#include <QByteArray>
#include <QString>

namespace zq {

// The extension with its leading dot (".xls") for a programmatic identifier, compared without
// regard to case; a versioned identifier not in the table takes its family's extension. Empty
// when the class is unknown.
QString GetOleFileExt(const QString &ProgID);

// Whether opening a document of this name and content would run it: programs, scripts,
// desktop entries and the like, by the file's extension or by its content.
bool IsProgramDocument(const QString &fileName, const QByteArray &data);

// "Excel.Application": there is no registration here to name a current version.
QString GetExcelProgID();

} // namespace zq
