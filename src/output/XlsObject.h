#pragma once
// An Excel book kept as the embedded object of a container: a new empty book, a book file
// taken in (its bytes kept), a book stored by another installation, and the book's bytes and
// reader for its links.
#include "output/XlsLinks.h"

#include <QByteArray>
#include <QString>
#include <memory>

namespace zq {

class TOLEContent;

// An empty .xlsx book of one sheet, made by our writer.
QByteArray NewExcelBook();
// The container's object stream of a book: an .xlsx book packaged as an "Excel.Sheet.12"
// object, an .xls book (a compound file) kept as its own storage. Bytes that are no readable
// workbook raise EImportFile naming Name.
QByteArray ExcelObjectStream(const QByteArray &book, const QString &name);
QByteArray ExcelObjectStreamFromFile(const QString &fileName);
// True when the object's class is an Excel one, its storage holds a BIFF book or it packages a
// workbook file.
bool IsExcelObject(const TOLEContent &content);
// The book of the object, ready to read; Name is used in messages.
std::unique_ptr<TLinkBook> OpenObjectBook(const TOLEContent &content, const QString &name);

} // namespace zq
