/*
 * Converts between workbook bytes and the embedded object that holds them. New or imported books
 * pass through ExcelObjectStream, which checks that they can be read before packing them. In the
 * other direction IsExcelObject recognises an object and OpenObjectBook hands its document to
 * TLinkBook.
 */
#include "XlsObject.h"

#include "controls/OleContent.h"
#include "controls/OleStorage.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <xlsxwriter.h>

namespace zq {

namespace {

// CLSID_Excel_Sheet_12 {00020830-0000-0000-C000-000000000046} in storage byte order.
const QByteArray kExcelSheet12Class = QByteArray::fromHex("3008020000000000c000000000000046");

QByteArray ReadAll(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EImportFile(
            QStringLiteral("「%1」を開けません。").arg(QFileInfo(fileName).fileName()));
    return file.readAll();
}

} // namespace

// The library writes to a file, so the book is made in a temporary directory and read back.
// workbook_close does the writing and must succeed before ReadAll; the directory vanishes on
// return.
QByteArray NewExcelBook()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("book.xlsx"));
    lxw_workbook *wb = workbook_new(QFile::encodeName(file).constData());
    if (!wb || !workbook_add_worksheet(wb, "Sheet1") || workbook_close(wb) != LXW_NO_ERROR)
        throw EZQError(QStringLiteral("新しいブックを作成できません。"));
    return ReadAll(file);
}

QByteArray ExcelObjectStream(const QByteArray &book, const QString &name)
{
    // Reading it once refuses what is no workbook, protected or damaged.
    TLinkBook::FromDocument(book, name);
    // An .xls book is already a compound file and serves as the storage itself, while a zipped
    // .xlsx needs one built around it.
    if (TLinkBook::BookKindOf(book) == u"xls")
        return MakeObjectStream(book);
    return MakeObjectStream(MakeDocumentStorage(
        QStringLiteral("Excel.Sheet.12"), QStringLiteral("Microsoft Excel Worksheet"),
        QStringLiteral("Package"), book, kExcelSheet12Class));
}

QByteArray ExcelObjectStreamFromFile(const QString &fileName)
{
    return ExcelObjectStream(ReadAll(fileName), QFileInfo(fileName).fileName());
}

bool IsExcelObject(const TOLEContent &content)
{
    if (!content.HasObject())
        return false;
    if (content.GetOleClassName().toUpper().contains(QLatin1String("EXCEL")))
        return true;
    // A book taken in from its file is packaged: the desktop's spreadsheet program serves it.
    const TOleObjectInfo &object = content.ObjectInfo();
    // Label and bytes must both agree, because the signature alone would accept any zip file.
    if (IsBookFile(object.Label) && !TLinkBook::BookKindOf(object.Document).isEmpty())
        return true;
    // "Workbook" and "Book" are the main streams of newer and older BIFF files. A storage that
    // cannot be read counts as not Excel.
    try {
        for (const TOleStream &s : ReadOleStorage(content.Storage()))
            if (s.Name == u"Workbook" || s.Name == u"Book")
                return true;
    } catch (const EOleError &) {
    }
    return false;
}

std::unique_ptr<TLinkBook> OpenObjectBook(const TOLEContent &content, const QString &name)
{
    if (!content.HasObject())
        throw EZQError(QStringLiteral("Excelが組み込まれていません。"));
    return TLinkBook::FromDocument(content.ObjectInfo().Document, name);
}

} // namespace zq
